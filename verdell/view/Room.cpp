#include "verdell/view/Room.h"

#include "verdell/view/RoomLoad.h"
#include "verdell/view/TextureDecode.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace verdell::view
{
namespace
{
    constexpr const char* threadName = "Verdell room";
    constexpr const char* stopped = "stopped";

    // A decode replaces the previous one only after that one has left its locked section,
    // so all the previous thread has left to do then is to end.
    constexpr int replaceWaitMs = 1000;

    /** One run of a job on a framework thread named "Verdell room". The framework's thread
        object deletes itself once the job is done; this handle, shared by the owner and the
        job, carries the stop request and the end. Nothing here can kill the thread. */
    class Loader
    {
    public:
        using Job = std::function<void (const Loader&)>;

        /** Starts `job` on a new thread; null when no thread could be made. */
        static std::shared_ptr<Loader> start (Job job)
        {
            auto loader = std::make_shared<Loader>();
            const bool started = juce::Thread::launch ([loader, job = std::move (job)]() mutable
            {
                juce::Thread::setCurrentThreadName (threadName);
                job (*loader);
                job = nullptr; // whatever the job co-owns goes before its end is signalled
                loader->ended.signal();
            });
            return started ? loader : nullptr;
        }

        /** Asks the job to stop at its next check. */
        void askToStop() noexcept { stop.store (true, std::memory_order_release); }

        /** Whether the owner asked the job to stop. */
        [[nodiscard]] bool stopAsked() const noexcept { return stop.load (std::memory_order_acquire); }

        /** Waits up to `ms` for the job to end; true when it has. */
        bool waitForEnd (int ms) const { return ended.wait (ms); }

    private:
        std::atomic<bool> stop { false };
        juce::WaitableEvent ended { true };
    };

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
} // namespace

/** Everything the room's threads write, co-owned by the room and by every job it starts,
    so that a job the room stopped waiting for still writes into living state. */
struct Room::State
{
    explicit State (Options o) : options (std::move (o)) {}

    const Options options;

    // Under the data lock.
    mutable std::mutex dataLock;
    std::shared_ptr<RoomData> published; // empty until the load succeeds
    std::string loadError;

    // Under the decode lock.
    mutable std::mutex decodeLock;
    std::vector<TextureJob> jobs;       // one per image of the room file, in file order
    std::shared_ptr<RoomData> textures; // the published data, whose texture table the decoder fills
    int requests = 0;
    bool decoded = false;
    bool decoding = false;
    double decodeSeconds = 0.0;
    std::string decodeError;
    std::shared_ptr<Loader> decoder;
    bool closing = false; // teardown has begun: no decode starts any more

    // Outside both locks: set by the constructor, taken by the destructor.
    std::shared_ptr<Loader> loader;

    /** The load job: loads, publishes, then starts a decode that was asked for meanwhile. */
    static void load (const std::shared_ptr<State>& self, const Loader& thread)
    {
        auto data = std::make_shared<RoomData>();
        std::vector<TextureJob> loadedJobs;
        auto error = loadRoom (*self->options.resources, *data, loadedJobs);
        if (thread.stopAsked())
            return; // a room going away publishes nothing

        if (! error.empty())
        {
            const std::scoped_lock lock (self->dataLock);
            self->loadError = std::move (error);
            return;
        }
        {
            const std::scoped_lock lock (self->dataLock);
            self->published = data;
        }
        const std::scoped_lock lock (self->decodeLock);
        self->jobs = std::move (loadedJobs);
        self->textures = std::move (data);
        if (self->requests > 0 && ! self->decoding && ! self->decoded && self->decodeError.empty())
            startDecode (self);
    }

    /** Starts a decode thread in place of the previous one. Decode lock held. */
    static void startDecode (const std::shared_ptr<State>& self)
    {
        if (self->closing)
            return;
        self->decoding = true;
        if (self->decoder != nullptr)
        {
            self->decoder->askToStop();
            (void) self->decoder->waitForEnd (replaceWaitMs);
        }
        self->decoder = Loader::start ([self, data = self->textures, jobs = self->jobs] (const Loader& thread)
                                       { decode (*self, *data, jobs, thread); });
        if (self->decoder == nullptr)
        {
            self->decoding = false;
            self->decodeError = "the texture decoder did not start";
        }
    }

    /** The decode job: decodes every image in file order, then stores the outcome. */
    static void decode (State& self, RoomData& data, const std::vector<TextureJob>& jobs, const Loader& thread)
    {
        const auto started = std::chrono::steady_clock::now();
        const auto& sets = *self.options.resources;
        const auto roomFile = sets.roomFile (roomFileName);
        const std::function<bool()> stopAsked = [&thread] { return thread.stopAsked(); };

        std::string error;
        for (std::size_t j = 0; j < jobs.size() && error.empty(); ++j)
        {
            if (self.options.beforeImage)
                self.options.beforeImage (j, stopAsked);
            if (thread.stopAsked())
                error = stopped;
            else if (j >= data.scene.textures.size())
                error = "a texture does not decode"; // cannot happen: one job per image
            else
                error = decodeTexture (sets, roomFile, jobs[j], data.scene.textures[j]);
        }

        std::string storedError;
        bool nowDecoded = false;
        {
            const std::scoped_lock lock (self.decodeLock);
            self.decoding = false;
            self.decodeSeconds = secondsSince (started);
            if (! error.empty())
            {
                // A stopped decode records nothing: the room is going or being replaced.
                if (error != stopped)
                    self.decodeError = error;
                freeTexturePixels (data.scene);
            }
            else if (self.requests > 0)
                self.decoded = true;
            else
                freeTexturePixels (data.scene); // every request went meanwhile
            storedError = self.decodeError;
            nowDecoded = self.decoded;
        }
        if (self.options.afterDecode)
            self.options.afterDecode (storedError, nowDecoded);
    }
};

Room::Room (Options options)
    : state (std::make_shared<State> (std::move (options)))
{
    state->loader = Loader::start ([s = state] (const Loader& thread) { State::load (s, thread); });
    if (state->loader == nullptr)
    {
        const std::scoped_lock lock (state->dataLock);
        state->loadError = "the room's loader did not start";
    }
}

Room::~Room()
{
    const int waitMs = state->options.waitMs;
    if (state->loader != nullptr)
    {
        state->loader->askToStop();
        (void) state->loader->waitForEnd (waitMs);
    }

    // The decode thread's last step takes the decode lock, so it is waited for outside it.
    std::shared_ptr<Loader> decoder;
    {
        const std::scoped_lock lock (state->decodeLock);
        state->closing = true;
        decoder = std::move (state->decoder);
    }
    if (decoder != nullptr)
    {
        decoder->askToStop();
        (void) decoder->waitForEnd (waitMs);
    }

    // A thread that outlived its wait keeps what it co-owns and ends on its own.
    state->loader.reset();
    {
        const std::scoped_lock lock (state->decodeLock);
        state->textures.reset();
    }
    const std::scoped_lock lock (state->dataLock);
    state->published.reset();
}

std::shared_ptr<Room> Room::shared()
{
    return shared (Options {});
}

std::shared_ptr<Room> Room::shared (const Options& options)
{
    static std::atomic_flag busy = ATOMIC_FLAG_INIT;
    static std::weak_ptr<Room> current;

    struct SpinLock
    {
        SpinLock()
        {
            while (busy.test_and_set (std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~SpinLock() { busy.clear (std::memory_order_release); }
        SpinLock (const SpinLock&) = delete;
        SpinLock& operator= (const SpinLock&) = delete;
    };

    const SpinLock lock;
    auto room = current.lock();
    if (room == nullptr)
    {
        room = std::make_shared<Room> (options);
        current = room;
    }
    return room;
}

std::shared_ptr<const RoomData> Room::data() const
{
    const std::scoped_lock lock (state->dataLock);
    return state->published;
}

std::string Room::loadError() const
{
    const std::scoped_lock lock (state->dataLock);
    return state->loadError;
}

int Room::requestTextures()
{
    const std::scoped_lock lock (state->decodeLock);
    ++state->requests;
    if (! state->decodeError.empty())
        return texturesFailed;
    if (state->decoded)
        return texturesDecoded;
    if (! state->decoding && state->textures != nullptr)
    {
        State::startDecode (state);
        if (! state->decodeError.empty())
            return texturesFailed;
    }
    return texturesDecoding;
}

int Room::textureStatus() const
{
    const std::scoped_lock lock (state->decodeLock);
    if (! state->decodeError.empty())
        return texturesFailed;
    return state->decoded ? texturesDecoded : texturesDecoding;
}

void Room::releaseTextures()
{
    const std::scoped_lock lock (state->decodeLock);
    if (state->requests == 0)
        return;
    if (--state->requests == 0 && state->decoded)
    {
        freeTexturePixels (state->textures->scene);
        state->decoded = false;
    }
}

std::string Room::textureError() const
{
    const std::scoped_lock lock (state->decodeLock);
    return state->decodeError;
}

lumivex::View Room::cameraView (const lumivex::Scene::Camera& camera)
{
    lumivex::View view;
    view.eye = camera.position;
    view.dir = camera.direction;
    view.up = camera.up;
    view.fov = 2.0f * std::atan (camera.sensor * 0.5f / camera.focalLength);
    view.near = 0.05f;
    view.far = 400.0f;
    return view;
}
} // namespace verdell::view
