#include "app/frontend/MixerAudio.h"

#include <algorithm>
#include <cstdint>
#include <span>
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
#if defined(__EMSCRIPTEN__)
    return true;  // the page's Web Audio; it starts at the first touch or key
#endif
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
    // OGG Vorbis: SDL_mixer loads its decoder on first use, but asking now puts a missing one in the log.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        log.warning(std::string("no OGG Vorbis decoder (") + Mix_GetError() + "): only .wav sounds can be heard");
    Mix_AllocateChannels(kChannels);
    // The pitch effect reads and writes 16-bit samples; other formats would need a converter of their own.
    int device_channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(nullptr, &format, &device_channels);
    if (format != AUDIO_S16SYS) {
        log.warning("the audio device does not take 16-bit samples: looping sounds keep their recorded pitch");
        device_channels = 0;
    }
    return std::unique_ptr<MixerAudio>(new MixerAudio(log, assets_dir / "sounds", device_channels));
}

MixerAudio::MixerAudio(engine::Log& log, std::filesystem::path sounds_dir, int device_channels)
    : log_(log),
      sounds_dir_(std::move(sounds_dir)),
      channels_(kChannels),
      voices_(kChannels),
      device_channels_(device_channels) {}

MixerAudio::~MixerAudio() {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    streams_.clear();
    clips_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::filesystem::path MixerAudio::clip_file(const std::string& name) {
    if (!plain_name(name)) {
        log_.warning("sound clip name '" + name + "' is not a plain file name; it stays silent");
        return {};
    }
    std::error_code ec;
    for (const char* ext : {".ogg", ".wav"}) {
        auto file = sounds_dir_ / (name + ext);
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    log_.warning("sound clip '" + name + "' not found in " + sounds_dir_.string() + "; it stays silent");
    return {};
}

void* MixerAudio::load_once(std::map<std::string, std::shared_ptr<void>>& cache, const std::string& name,
                            std::shared_ptr<void> (*load)(const char* file)) {
    auto it = cache.find(name);
    if (it != cache.end()) return it->second.get();
    std::shared_ptr<void> sound;
    if (auto file = clip_file(name); !file.empty()) {
        sound = load(file.c_str());
        if (!sound) log_.warning("sound clip '" + name + "' cannot be read (" + Mix_GetError() + "); it stays silent");
    }
    cache[name] = sound;
    return sound.get();
}

void* MixerAudio::clip(const std::string& name) {
    return load_once(clips_, name, [](const char* file) {
        Mix_Chunk* c = Mix_LoadWAV(file);
        return c ? std::shared_ptr<void>(c, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); })
                 : std::shared_ptr<void>();
    });
}

void* MixerAudio::music(const std::string& name) {
    return load_once(streams_, name, [](const char* file) {
        Mix_Music* m = Mix_LoadMUS(file);
        return m ? std::shared_ptr<void>(m, [](void* p) { Mix_FreeMusic(static_cast<Mix_Music*>(p)); })
                 : std::shared_ptr<void>();
    });
}

// The master volume that mutes the channels leaves the music player alone, so it is muted here.
void MixerAudio::apply_music_volume() {
    Mix_VolumeMusic(muted_ ? 0 : static_cast<int>(std::clamp(music_volume_, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

int MixerAudio::start(void* chunk, bool loop, float volume) {
    int channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(chunk), loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return -1;
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    return channel;
}

// Runs on the audio thread with the mixer locked, on the channel's copy of the clip before its volume.
void MixerAudio::pitch_effect(int /*channel*/, void* stream, int bytes, void* voice) {
    auto& v = *static_cast<Voice*>(voice);
    v.resampler.read({static_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / sizeof(std::int16_t)},
                     v.pitch.load(std::memory_order_relaxed));
}

int MixerAudio::start_loop(void* chunk, float volume, float pitch) {
    if (device_channels_ <= 0) return start(chunk, true, volume);
    // The effect must be there before the channel starts, or the mixer could play a block of the clip
    // that the resampler's position does not know about; so pick the channel here rather than letting
    // the mixer pick one. A silent channel has no effects: the mixer drops them when a channel stops.
    int ch = 0;
    while (ch < kChannels && Mix_Playing(ch)) ++ch;
    if (ch == kChannels) return -1;
    auto* c = static_cast<Mix_Chunk*>(chunk);
    Voice& v = voices_[static_cast<std::size_t>(ch)];
    v.pitch.store(pitch, std::memory_order_relaxed);
    // The chunk is in the device's format; its buffer comes from malloc, so it is aligned for samples.
    v.resampler = LoopResampler({reinterpret_cast<const std::int16_t*>(c->abuf), c->alen / sizeof(std::int16_t)},
                                device_channels_, pitch);
    if (!Mix_RegisterEffect(ch, &MixerAudio::pitch_effect, nullptr, &v)) {
        log_.warning(std::string("cannot change the pitch of a loop (") + Mix_GetError() + "); it plays as recorded");
        return start(chunk, true, volume);
    }
    if (Mix_PlayChannel(ch, c, -1) != ch) {
        Mix_UnregisterAllEffects(ch);
        return -1;
    }
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    return ch;
}

void MixerAudio::play(engine::AudioSource& source) {
    stop(source);
    if (source.stream) {
        void* m = music(source.clip);
        if (!m) return;
        music_volume_ = source.volume;
        apply_music_volume();
        if (Mix_PlayMusic(static_cast<Mix_Music*>(m), source.loop ? -1 : 1) != 0) {
            log_.warning("sound clip '" + source.clip + "' cannot be played (" + Mix_GetError() + ")");
            return;
        }
        music_owner_ = &source;
        return;
    }
    void* chunk = clip(source.clip);
    if (!chunk) return;
    int ch = source.loop ? start_loop(chunk, source.volume, source.pitch) : start(chunk, false, source.volume);
    if (ch >= 0) channels_[static_cast<std::size_t>(ch)] = {&source, chunk};
}

// Only a loop's channel has an effect to read the voice's pitch; for any other it is a harmless store,
// overwritten when a loop next starts there.
void MixerAudio::set_pitch(engine::AudioSource& source, float pitch) {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const auto& c = channels_[i];
        int ch = static_cast<int>(i);
        if (c.owner.get() == &source && Mix_Playing(ch) && Mix_GetChunk(ch) == c.chunk)
            voices_[i].pitch.store(pitch, std::memory_order_relaxed);
    }
}

void MixerAudio::set_volume(engine::AudioSource& source, float volume) {
    if (music_owner_.get() == &source) {
        music_volume_ = volume;
        apply_music_volume();
        return;
    }
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const auto& c = channels_[i];
        int ch = static_cast<int>(i);
        if (c.owner.get() == &source && Mix_Playing(ch) && Mix_GetChunk(ch) == c.chunk)
            Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
}

void MixerAudio::play_one_shot(engine::AudioSource& source, const std::string& name, float volume) {
    void* chunk = clip(name);
    if (!chunk) return;
    int ch = start(chunk, false, source.volume * volume);
    if (ch >= 0) channels_[static_cast<std::size_t>(ch)] = {nullptr, chunk};
}

void MixerAudio::set_muted(bool muted) {
    muted_ = muted;
    Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
    apply_music_volume();
}

void MixerAudio::stop(engine::AudioSource& source) {
    if (music_owner_.get() == &source) {
        Mix_HaltMusic();
        music_owner_ = {};
    }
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
    if (music_owner_.get() == &source && Mix_PlayingMusic()) return true;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        int ch = static_cast<int>(i);
        if (channels_[i].owner.get() == &source && Mix_Playing(ch) && Mix_GetChunk(ch) == channels_[i].chunk) return true;
    }
    return false;
}

int MixerAudio::channels_playing() const { return Mix_Playing(-1) + (Mix_PlayingMusic() ? 1 : 0); }

}  // namespace app
