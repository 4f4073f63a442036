#include "app/frontend/MixerAudio.h"

#include <algorithm>
#include <system_error>

#include <SDL.h>
#include <SDL_mixer.h>

namespace app {

namespace {

constexpr int kChannels = 32;

// Clip names come from scene files; keep them inside the sounds folder.
bool plain_name(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

// Whether a sound server or a sound card could be there. Without either, trying the drivers only
// fills standard error with the sound libraries' complaints.
bool sound_output_possible() {
    if (SDL_getenv("SDL_AUDIODRIVER") || SDL_getenv("PULSE_SERVER")) return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (const char* run = SDL_getenv("XDG_RUNTIME_DIR")) {
        std::filesystem::path dir(run);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(engine::Log& log, const std::filesystem::path& assets_dir) {
    if (!sound_output_possible()) {
        log.warning("no sound card or sound server: the game runs silent");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warning(std::string("no audio (") + SDL_GetError() + "): the game runs silent");
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log.warning(std::string("no audio device to play on (") + Mix_GetError() + "): the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudio>(new MixerAudio(log, assets_dir / "sounds"));
}

MixerAudio::MixerAudio(engine::Log& log, std::filesystem::path sounds_dir)
    : log_(log), sounds_dir_(std::move(sounds_dir)), channels_(kChannels) {}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    clips_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void* MixerAudio::clip(const std::string& name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.get();
    std::shared_ptr<void> chunk;
    if (!plain_name(name)) {
        log_.warning("sound clip name '" + name + "' is not a plain file name; it stays silent");
    } else {
        auto file = sounds_dir_ / (name + ".wav");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            log_.warning("sound clip '" + name + "' not found at " + file.string() + "; it stays silent");
        } else if (Mix_Chunk* c = Mix_LoadWAV(file.c_str())) {
            chunk = std::shared_ptr<void>(c, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
        } else {
            log_.warning("sound clip '" + name + "' cannot be read (" + Mix_GetError() + "); it stays silent");
        }
    }
    clips_[name] = chunk;
    return chunk.get();
}

int MixerAudio::start(void* chunk, bool loop, float volume) {
    int channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(chunk), loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return -1;
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    return channel;
}

void MixerAudio::play(engine::AudioSource& source) {
    stop(source);
    void* chunk = clip(source.clip);
    if (!chunk) return;
    int ch = start(chunk, source.loop, source.volume);
    if (ch >= 0) channels_[static_cast<std::size_t>(ch)] = {&source, chunk};
}

void MixerAudio::play_one_shot(engine::AudioSource& source, const std::string& name) {
    void* chunk = clip(name);
    if (!chunk) return;
    int ch = start(chunk, false, source.volume);
    if (ch >= 0) channels_[static_cast<std::size_t>(ch)] = {nullptr, chunk};
}

void MixerAudio::stop(engine::AudioSource& source) {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        auto& c = channels_[i];
        if (c.owner.get() != &source) continue;
        // The channel may have finished and been taken by another sound since; only halt our own.
        int ch = static_cast<int>(i);
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == c.chunk) Mix_HaltChannel(ch);
        c = {};
    }
}

}  // namespace app

namespace app {

bool MixerAudio::is_heard(const engine::AudioSource& source) const {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        int ch = static_cast<int>(i);
        if (channels_[i].owner.get() == &source && Mix_Playing(ch) && Mix_GetChunk(ch) == channels_[i].chunk) return true;
    }
    return false;
}

int MixerAudio::channels_playing() const { return Mix_Playing(-1); }

}  // namespace app
