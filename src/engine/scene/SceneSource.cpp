#include "engine/scene/SceneSource.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneNeeds.h"

namespace engine {

namespace scene_detail {

// The children of a deferred object, built from the source when first needed.
class LazyChildren final : public DeferredChildren {
public:
    LazyChildren(std::shared_ptr<LazyContext> ctx, const json& object, std::vector<Ref<GameObject>> pinned)
        : ctx_(std::move(ctx)), object_(object), pinned_(std::move(pinned)) {}

    std::vector<GameObject*> build(GameObject& parent) override {
        const SceneSource& src = *ctx_->source;
        const json& children = object_["children"];
        const auto& pinned = src.deferred.at(&object_).pinned;
        Builder builder(src.file, *src.registry, nullptr);
        builder.lazy = ctx_;
        builder.set_root(*src.doc);
        std::vector<Slot> slots;
        std::vector<GameObject*> made;
        std::size_t next_pinned = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (pinned[i]) {
                slots.push_back({nullptr, pinned_[next_pinned++].get()});
                continue;
            }
            auto child = builder.build_object(children[i], nullptr);
            made.push_back(child.get());
            slots.push_back({std::move(child), nullptr});
        }
        place(parent, std::move(slots));
        builder.apply_pending();  // in the tree now, as a whole scene's objects are when their fields are set
        return made;
    }

    [[nodiscard]] bool may_contain(const ClassInfo& info) const override {
        return ctx_->source->deferred.at(&object_).classes.count(&info) != 0;
    }

private:
    std::shared_ptr<LazyContext> ctx_;
    const json& object_;
    std::vector<Ref<GameObject>> pinned_;  // the children built with the scene, in order
};

std::unique_ptr<DeferredChildren> Builder::deferred_children(const json& o, GameObject& obj) {
    std::vector<Ref<GameObject>> pinned;
    for (auto& c : obj.children()) pinned.emplace_back(c.get());  // no deferred children yet: nothing is built
    return std::make_unique<LazyChildren>(lazy, o, std::move(pinned));
}

}  // namespace scene_detail

using scene_detail::Builder;
using scene_detail::CompileRecord;
using scene_detail::LazyContext;
using nlohmann::json;

CompiledScene compile_scene(std::shared_ptr<const nlohmann::json> doc, const std::string& file_label,
                            std::string scene_name, const ClassRegistry& registry, std::atomic<float>* progress) {
    // Built whole once, which checks all of it, deferred parts too: a broken level is refused now.
    CompileRecord rec;
    Builder builder(file_label, registry, progress);
    builder.record = &rec;
    auto scene = builder.build(*doc, std::move(scene_name));
    check_scene_needs(*doc, file_label, registry);

    auto source = std::make_shared<SceneSource>();
    source->doc = doc;
    source->file = file_label;
    source->registry = &registry;
    source->parent = std::move(rec.parent);
    for (const json* d : rec.deferred) {
        auto ch = d->find("children");
        source->deferred[d].pinned.assign(ch == d->end() ? 0 : ch->size(), false);
    }
    struct Link {
        const json* from;
        const json* to;
    };
    std::vector<Link> links;
    for (auto& r : rec.references) {
        const json* to = rec.object_of.at(r.to);
        source->targets.emplace(r.path, to);
        source->named.insert(to);
        links.push_back({r.from, to});
    }
    const auto& index = rec.index;
    // Is the object built with the scene: no deferred object above it holds it back?
    auto eager = [&](const json* o) {
        for (const json* a = source->parent_of(o); a; o = a, a = source->parent_of(a)) {
            auto d = source->deferred.find(a);
            if (d != source->deferred.end() && !d->second.pinned[index.at(o)]) return false;
        }
        return true;
    };
    // What an object built with the scene refers to is built with it too, and so is everything on
    // the way there; that may make more referring objects eager, so go round until nothing changes.
    for (bool changed = !source->deferred.empty(); changed;) {
        changed = false;
        for (const Link& l : links) {
            if (!eager(l.from)) continue;
            const json* o = l.to;
            for (const json* a = source->parent_of(o); a; o = a, a = source->parent_of(a)) {
                auto d = source->deferred.find(a);
                if (d == source->deferred.end()) continue;
                auto slot = d->second.pinned.begin() + static_cast<std::ptrdiff_t>(index.at(o));
                if (!*slot) {
                    *slot = true;
                    changed = true;
                }
            }
        }
    }
    if (!source->deferred.empty()) {
        for (auto& [object, info] : rec.components)
            for (const json* a = source->parent_of(object); a; a = source->parent_of(a))
                if (auto d = source->deferred.find(a); d != source->deferred.end()) d->second.classes.insert(info);
        scene.reset();  // instances are built lazily
    }
    return {std::move(source), std::move(scene)};
}

std::unique_ptr<Scene> instantiate_scene(const std::shared_ptr<const SceneSource>& source, std::string scene_name,
                                         std::atomic<float>* progress) {
    Builder builder(source->file, *source->registry, progress);
    builder.lazy = std::make_shared<LazyContext>();
    builder.lazy->source = source;
    return builder.build(*source->doc, std::move(scene_name));
}

}  // namespace engine
