// The C tables a host calls through. Every entry goes through `enter`: it finds the
// instance behind the host's plug-in pointer, checks the call's thread rule, forwards to
// ClapPlugin, and keeps exceptions out of the host's C code. Null instances and null
// out-parameters are answered as failures rather than trusted.

#include "targets/clap/ClapPlugin.h"

#include <cstring>
#include <type_traits>

namespace verdell::clap
{
namespace
{
using Call = ClapThreadCheck::Call;
using Thread = ClapThreadCheck::Thread;

/** Runs one host call on an instance: `failure` for a null instance, and for an exception,
    which is counted for the diagnostics log and goes no further. */
template <typename Result, typename Body>
Result enter (const clap_plugin_t* p, Call call, Thread rule, Result failure, Body&& body) noexcept
{
    // The lookup comes first because the thread check and the counters live inside the instance. A
    // null result is answered at once and leaves no trace in the report.
    auto* s = ClapPlugin::from (p);
    if (s == nullptr)
        return failure;
    // A broken thread rule is recorded, not enforced: the body below still runs and the host gets
    // its real answer.
    s->threads().check (call, rule);
    try
    {
        // On success nothing reads `s` after the body returns. Destroy depends on this, because
        // its body deletes the instance; any step added after this call would touch freed memory
        // there.
        return body (*s);
    }
    catch (...)
    {
        // This adds to an atomic count and asks the host for a callback, so no log text is built
        // on the calling thread, which may be the audio thread.
        s->threads().failed (call);
        return failure;
    }
}

/** The same for a call that answers nothing. */
template <typename Body>
void enter (const clap_plugin_t* p, Call call, Thread rule, Body&& body) noexcept
{
    // Four arguments pick this overload and five the one above. The `false` and `true` exist to
    // give that template a result type, and the answer is dropped.
    enter (p, call, rule, false, [&] (ClapPlugin& s) { body (s); return true; });
}

/** A flush belongs on the audio thread while the instance is active, else on the main thread. */
Thread flushThread (const clap_plugin_t* p) noexcept
{
    // This runs while the arguments of `enter` are evaluated, before its null test, so it has to
    // cope with a null instance itself. The main-thread answer it then gives has no effect, since
    // `enter` returns before checking it.
    const auto* s = ClapPlugin::from (p);
    return s != nullptr && s->isActive() ? Thread::audio : Thread::main;
}

// The entries are matched to the CLAP struct by position, so they must stay in the header's order:
// count, then get.
const clap_plugin_audio_ports_t audioPortsTable {
    [] (const clap_plugin_t* p, bool isInput) noexcept -> uint32_t
    {
        // The `0u` fixes the result type as well as the failure value: a null instance or an
        // exception reads to the host as no ports.
        return enter (p, Call::audioPortsCount, Thread::main, 0u, [&] (ClapPlugin& s) { return s.audioPortCount (isInput); });
    },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) noexcept -> bool
    {
        // The null test stands before `*info` in the same expression, so the reference is formed
        // from a real pointer or not at all. The other out-parameters in these tables follow the
        // same pattern.
        return enter (p, Call::audioPortsGet, Thread::main, false,
                      [&] (ClapPlugin& s) { return info != nullptr && s.audioPortInfo (index, isInput, *info); });
    },
};

// Order by position: count, get_info, get_value, value_to_text, text_to_value, flush.
const clap_plugin_params_t paramsTable {
    [] (const clap_plugin_t* p) noexcept -> uint32_t
    {
        return enter (p, Call::paramsCount, Thread::main, 0u, [] (ClapPlugin& s) { return s.parameterCount(); });
    },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) noexcept -> bool
    {
        return enter (p, Call::paramsGetInfo, Thread::main, false,
                      [&] (ClapPlugin& s) { return info != nullptr && s.parameterInfo (index, *info); });
    },
    [] (const clap_plugin_t* p, clap_id id, double* value) noexcept -> bool
    {
        return enter (p, Call::paramsGetValue, Thread::main, false,
                      [&] (ClapPlugin& s) { return value != nullptr && s.parameterValue (id, *value); });
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size) noexcept -> bool
    {
        return enter (p, Call::paramsValueToText, Thread::main, false,
                      [&] (ClapPlugin& s) { return s.parameterValueToText (id, value, display, size); });
    },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value) noexcept -> bool
    {
        return enter (p, Call::paramsTextToValue, Thread::main, false,
                      [&] (ClapPlugin& s) { return value != nullptr && s.parameterTextToValue (id, display, *value); });
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) noexcept
    {
        // The rule is worked out per call, because activation changes it: an active instance
        // expects the audio thread, an inactive one the main thread. Capturing `in` and `out` by
        // reference is fine, as the body finishes before this entry returns.
        enter (p, Call::paramsFlush, flushThread (p), [&] (ClapPlugin& s) { s.flush (in, out); });
    },
};

const clap_plugin_state_t stateTable {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) noexcept -> bool
    {
        // The stream pointer is passed on untested. ClapState::writeAll and readAll answer a null
        // stream with a failed result of their own.
        return enter (p, Call::stateSave, Thread::main, false, [&] (ClapPlugin& s) { return s.saveState (stream); });
    },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) noexcept -> bool
    {
        return enter (p, Call::stateLoad, Thread::main, false, [&] (ClapPlugin& s) { return s.loadState (stream); });
    },
};

const clap_plugin_latency_t latencyTable {
    [] (const clap_plugin_t* p) noexcept -> uint32_t
    {
        // Zero doubles as the failure answer, so the host cannot tell a failed call from a
        // processor without latency.
        return enter (p, Call::latencyGet, Thread::main, 0u, [] (ClapPlugin& s) { return s.latencySamples(); });
    },
};

const clap_plugin_tail_t tailTable {
    // [main-thread, audio-thread]
    [] (const clap_plugin_t* p) noexcept -> uint32_t
    {
        // `Thread::any` makes the check return without asking the host, which fits an entry that
        // two threads may call. A failure reads as no tail.
        return enter (p, Call::tailGet, Thread::any, 0u, [] (ClapPlugin& s) { return s.tailSamples(); });
    },
};

const clap_plugin_timer_support_t timerTable {
    [] (const clap_plugin_t* p, clap_id timerId) noexcept
    {
        // A timer call has no result to carry an error, so an exception from `onTimer` shows up in
        // the instance's failure count and nowhere else.
        enter (p, Call::timerOnTimer, Thread::main, [&] (ClapPlugin& s) { s.onTimer (timerId); });
    },
};

const clap_plugin_posix_fd_support_t fdTable {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags) noexcept
    {
        enter (p, Call::posixFdOnFd, Thread::main, [&] (ClapPlugin& s) { s.onFd (fd, flags); });
    },
};

/** A GUI call on the instance's editor: `failure` without one. */
template <typename Result, typename Body>
Result onEditor (const clap_plugin_t* p, Call call, Result failure, Body&& body) noexcept
{
    // Failure has two sources here: `enter` gives it for a null instance or an exception, and the
    // lambda below for an instance whose editor does not exist.
    return enter (p, call, Thread::main, failure, [&] (ClapPlugin& s)
    {
        // The editor is fetched anew for each call, so calls that arrive before create or after
        // destroy find null and fail instead of reaching a deleted editor.
        auto* e = s.gui();
        return e != nullptr ? body (*e) : failure;
    });
}

// The order is that of the CLAP struct, and the compiler cannot catch every swap: show, hide and
// can_resize share one signature, as do get_size and adjust_size. An exchanged pair would build
// and answer the wrong call.
const clap_plugin_gui_t guiTable {
    // is_api_supported
    [] (const clap_plugin_t* p, const char* api, bool isFloating) noexcept -> bool
    {
        // This goes through `enter` and not `onEditor`, since a host asks about window systems
        // before it creates an editor.
        return enter (p, Call::guiIsApiSupported, Thread::main, false,
                      [&] (ClapPlugin& s) { return s.guiIsApiSupported (api, isFloating); });
    },
    // get_preferred_api
    [] (const clap_plugin_t* p, const char** api, bool* isFloating) noexcept -> bool
    {
        return enter (p, Call::guiGetPreferredApi, Thread::main, false, [&] (ClapPlugin&)
        {
            // Both pointers are tested before either is written, so a refused call leaves the
            // host's variables untouched.
            if (api == nullptr || isFloating == nullptr)
                return false;
            *api = CLAP_WINDOW_API_X11;
            *isFloating = false;
            return true;
        });
    },
    // create
    [] (const clap_plugin_t* p, const char* api, bool isFloating) noexcept -> bool
    {
        // No editor exists yet at this point, so `onEditor` would refuse every create.
        return enter (p, Call::guiCreate, Thread::main, false, [&] (ClapPlugin& s) { return s.guiCreate (api, isFloating); });
    },
    // destroy
    [] (const clap_plugin_t* p) noexcept
    {
        // The call reaches the instance even without an editor, so `guiDestroy` has to cope with
        // having nothing to delete.
        enter (p, Call::guiDestroy, Thread::main, [] (ClapPlugin& s) { s.guiDestroy(); });
    },
    // set_scale: the framework reads the display's scale itself.
    [] (const clap_plugin_t*, double) noexcept -> bool { return false; },
    // get_size
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) noexcept -> bool
    {
        return onEditor (p, Call::guiGetSize, false,
                         [&] (ClapEditor& e) { return width != nullptr && height != nullptr && e.getSize (*width, *height); });
    },
    // can_resize
    [] (const clap_plugin_t* p) noexcept -> bool
    {
        return onEditor (p, Call::guiCanResize, false, [] (ClapEditor& e) { return e.canResize(); });
    },
    // get_resize_hints
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) noexcept -> bool
    {
        return onEditor (p, Call::guiGetResizeHints, false,
                         [&] (ClapEditor& e) { return hints != nullptr && e.getResizeHints (*hints); });
    },
    // adjust_size
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) noexcept -> bool
    {
        // Unlike in get_size, the two values go both ways under CLAP: they bring the size the host
        // proposes and take back the size the editor can use.
        return onEditor (p, Call::guiAdjustSize, false,
                         [&] (ClapEditor& e) { return width != nullptr && height != nullptr && e.adjustSize (*width, *height); });
    },
    // set_size
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) noexcept -> bool
    {
        return onEditor (p, Call::guiSetSize, false, [&] (ClapEditor& e) { return e.setSize (width, height); });
    },
    // set_parent
    [] (const clap_plugin_t* p, const clap_window_t* window) noexcept -> bool
    {
        return onEditor (p, Call::guiSetParent, false,
                         [&] (ClapEditor& e) { return window != nullptr && e.setParent (*window); });
    },
    // set_transient: embedded windows only
    [] (const clap_plugin_t*, const clap_window_t*) noexcept -> bool { return false; },
    // suggest_title: embedded windows only
    [] (const clap_plugin_t*, const char*) noexcept {},
    // show
    [] (const clap_plugin_t* p) noexcept -> bool
    {
        // Show and hide end in the same editor method but keep separate `Call` values, so a
        // misplaced call is reported under the name the host used.
        return onEditor (p, Call::guiShow, false, [] (ClapEditor& e) { return e.setVisible (true); });
    },
    // hide
    [] (const clap_plugin_t* p) noexcept -> bool
    {
        return onEditor (p, Call::guiHide, false, [] (ClapEditor& e) { return e.setVisible (false); });
    },
};

// The text is compared, not the pointer, because the host passes its own copy of the identifier. A
// null id matches nothing.
bool isId (const char* id, const char* wanted) { return id != nullptr && std::strcmp (id, wanted) == 0; }
} // namespace

// Hands out pointers to constant tables shared by all instances. They hold no instance data, since
// each entry receives the plug-in pointer again, so the host may keep a table without this object
// having to track it.
const void* ClapPlugin::getExtension (const char* id) const
{
    if (isId (id, CLAP_EXT_AUDIO_PORTS))
        return &audioPortsTable;
    if (isId (id, CLAP_EXT_PARAMS))
        return &paramsTable;
    if (isId (id, CLAP_EXT_STATE))
        return &stateTable;
    if (isId (id, CLAP_EXT_LATENCY))
        return &latencyTable;
    if (isId (id, CLAP_EXT_TAIL))
        return &tailTable;
    if (isId (id, CLAP_EXT_TIMER_SUPPORT))
        return &timerTable;
    if (isId (id, CLAP_EXT_POSIX_FD_SUPPORT))
        return &fdTable;
    if (isId (id, CLAP_EXT_GUI))
        return &guiTable;
    // An unknown or null id ends here; in CLAP a null answer means the extension is not supported.
    return nullptr;
}

// Fills in the function pointers of the face and leaves its descriptor and data pointer alone. The
// members are assigned by name, so unlike in the tables above their order is free.
void ClapPlugin::bindCalls (clap_plugin_t& face)
{
    face.init = [] (const clap_plugin_t* p) noexcept -> bool
    {
        return enter (p, Call::init, Thread::main, false, [] (ClapPlugin& s) { return s.init(); });
    };
    face.destroy = [] (const clap_plugin_t* p) noexcept
    {
        enter (p, Call::destroy, Thread::main, [] (ClapPlugin& s)
        {
            // The report must come before the delete, because the counters belong to the instance;
            // whatever was counted since the last report would be lost with it.
            s.threads().report();
            delete &s;
        });
    };
    face.activate = [] (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames) noexcept -> bool
    {
        return enter (p, Call::activate, Thread::main, false,
                      [&] (ClapPlugin& s) { return s.activate (rate, minFrames, maxFrames); });
    };
    face.deactivate = [] (const clap_plugin_t* p) noexcept
    {
        enter (p, Call::deactivate, Thread::main, [] (ClapPlugin& s) { s.deactivate(); });
    };
    face.start_processing = [] (const clap_plugin_t* p) noexcept -> bool
    {
        // There is nothing to prepare, but the call still passes through `enter`, so a start on
        // the wrong thread is counted and a null instance is refused.
        return enter (p, Call::startProcessing, Thread::audio, false, [] (ClapPlugin&) { return true; });
    };
    face.stop_processing = [] (const clap_plugin_t* p) noexcept
    {
        enter (p, Call::stopProcessing, Thread::audio, [] (ClapPlugin&) {});
    };
    face.reset = [] (const clap_plugin_t* p) noexcept
    {
        enter (p, Call::reset, Thread::audio, [] (ClapPlugin& s) { s.reset(); });
    };
    face.process = [] (const clap_plugin_t* p, const clap_process_t* data) noexcept -> clap_process_status
    {
        // The cast makes the failure value the same type as the result of `process`. Without it
        // `Result` would be deduced as the enumerator's own type, to which a status does not
        // convert.
        return enter (p, Call::process, Thread::audio, clap_process_status (CLAP_PROCESS_ERROR),
                      [&] (ClapPlugin& s) { return data != nullptr ? s.process (*data) : clap_process_status (CLAP_PROCESS_ERROR); });
    };
    // [thread-safe]
    face.get_extension = [] (const clap_plugin_t* p, const char* id) noexcept -> const void*
    {
        // A bare `nullptr` would make `Result` its own null type, which cannot hold a table's
        // address; hence the cast.
        return enter (p, Call::getExtension, Thread::any, static_cast<const void*> (nullptr),
                      [&] (ClapPlugin& s) { return s.getExtension (id); });
    };
    face.on_main_thread = [] (const clap_plugin_t* p) noexcept
    {
        // This is the host's reply to `request_callback`, which the thread check calls after
        // counting a misplaced or failed call.
        enter (p, Call::onMainThread, Thread::main, [] (ClapPlugin& s) { s.onMainThread(); });
    };
}
} // namespace verdell::clap
