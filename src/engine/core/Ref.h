#pragma once
// Identity and weak references for engine objects.
//
// Every scene object and component owns a small shared `Lifetime` block. A `Ref<T>` keeps that block,
// not the object, so it reads empty once the object has been destroyed (destruction is deferred to the
// end of the frame, so a reference stays valid for the rest of the frame in which `destroy` was called).

#include <cassert>
#include <memory>

namespace engine {

struct Lifetime {
    bool alive = true;
};

// Base of everything a scene owns. Not copyable: objects have identity.
class Object {
public:
    Object() : lifetime_(std::make_shared<Lifetime>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { lifetime_->alive = false; }

    [[nodiscard]] const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

private:
    std::shared_ptr<Lifetime> lifetime_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (object) lifetime_ = object->lifetime();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The object, or nullptr once it has been destroyed (or if none was set).
    [[nodiscard]] T* get() const { return lifetime_ && lifetime_->alive ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing an empty or destroyed reference");
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    std::shared_ptr<Lifetime> lifetime_;
    T* ptr_ = nullptr;
};

}  // namespace engine
