// The C tables a host calls through: each entry finds the instance behind the host's
// plug-in pointer and forwards to ClapPlugin. Null instances and null out-parameters
// are answered as failures rather than trusted.

#include "targets/clap/ClapPlugin.h"

#include <cstring>

namespace verdell::clap
{
namespace
{
ClapPlugin* self (const clap_plugin_t* p) { return ClapPlugin::from (p); }

const clap_plugin_audio_ports_t audioPortsTable {
    [] (const clap_plugin_t* p, bool isInput) -> uint32_t
    {
        auto* s = self (p);
        return s != nullptr ? s->audioPortCount (isInput) : 0u;
    },
    [] (const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info) -> bool
    {
        auto* s = self (p);
        return s != nullptr && info != nullptr && s->audioPortInfo (index, isInput, *info);
    },
};

const clap_plugin_params_t paramsTable {
    [] (const clap_plugin_t* p) -> uint32_t
    {
        auto* s = self (p);
        return s != nullptr ? s->parameterCount() : 0u;
    },
    [] (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info) -> bool
    {
        auto* s = self (p);
        return s != nullptr && info != nullptr && s->parameterInfo (index, *info);
    },
    [] (const clap_plugin_t* p, clap_id id, double* value) -> bool
    {
        auto* s = self (p);
        return s != nullptr && value != nullptr && s->parameterValue (id, *value);
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size) -> bool
    {
        auto* s = self (p);
        return s != nullptr && s->parameterValueToText (id, value, display, size);
    },
    [] (const clap_plugin_t* p, clap_id id, const char* display, double* value) -> bool
    {
        auto* s = self (p);
        return s != nullptr && value != nullptr && s->parameterTextToValue (id, display, *value);
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        if (auto* s = self (p))
            s->flush (in, out);
    },
};

const clap_plugin_state_t stateTable {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) -> bool
    {
        auto* s = self (p);
        return s != nullptr && s->saveState (stream);
    },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) -> bool
    {
        auto* s = self (p);
        return s != nullptr && s->loadState (stream);
    },
};

const clap_plugin_latency_t latencyTable {
    [] (const clap_plugin_t* p) -> uint32_t
    {
        auto* s = self (p);
        return s != nullptr ? s->latencySamples() : 0u;
    },
};

const clap_plugin_tail_t tailTable {
    [] (const clap_plugin_t* p) -> uint32_t
    {
        auto* s = self (p);
        return s != nullptr ? s->tailSamples() : 0u;
    },
};

const clap_plugin_timer_support_t timerTable {
    [] (const clap_plugin_t* p, clap_id timerId)
    {
        if (auto* s = self (p))
            s->onTimer (timerId);
    },
};

const clap_plugin_posix_fd_support_t fdTable {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags)
    {
        if (auto* s = self (p))
            s->onFd (fd, flags);
    },
};

ClapEditor* editorOf (const clap_plugin_t* p)
{
    auto* s = self (p);
    return s != nullptr ? s->gui() : nullptr;
}

const clap_plugin_gui_t guiTable {
    // is_api_supported
    [] (const clap_plugin_t* p, const char* api, bool isFloating) -> bool
    {
        auto* s = self (p);
        return s != nullptr && s->guiIsApiSupported (api, isFloating);
    },
    // get_preferred_api
    [] (const clap_plugin_t* p, const char** api, bool* isFloating) -> bool
    {
        if (self (p) == nullptr || api == nullptr || isFloating == nullptr)
            return false;
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    // create
    [] (const clap_plugin_t* p, const char* api, bool isFloating) -> bool
    {
        auto* s = self (p);
        return s != nullptr && s->guiCreate (api, isFloating);
    },
    // destroy
    [] (const clap_plugin_t* p)
    {
        if (auto* s = self (p))
            s->guiDestroy();
    },
    // set_scale: the framework reads the display's scale itself.
    [] (const clap_plugin_t*, double) -> bool { return false; },
    // get_size
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) -> bool
    {
        auto* e = editorOf (p);
        return e != nullptr && width != nullptr && height != nullptr && e->getSize (*width, *height);
    },
    // can_resize
    [] (const clap_plugin_t* p) -> bool
    {
        auto* e = editorOf (p);
        return e != nullptr && e->canResize();
    },
    // get_resize_hints
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) -> bool
    {
        auto* e = editorOf (p);
        return e != nullptr && hints != nullptr && e->getResizeHints (*hints);
    },
    // adjust_size
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) -> bool
    {
        auto* e = editorOf (p);
        return e != nullptr && width != nullptr && height != nullptr && e->adjustSize (*width, *height);
    },
    // set_size
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) -> bool
    {
        auto* e = editorOf (p);
        return e != nullptr && e->setSize (width, height);
    },
    // set_parent
    [] (const clap_plugin_t* p, const clap_window_t* window) -> bool
    {
        auto* e = editorOf (p);
        return e != nullptr && window != nullptr && e->setParent (*window);
    },
    // set_transient: embedded windows only
    [] (const clap_plugin_t*, const clap_window_t*) -> bool { return false; },
    // suggest_title: embedded windows only
    [] (const clap_plugin_t*, const char*) {},
    // show
    [] (const clap_plugin_t* p) -> bool
    {
        auto* e = editorOf (p);
        return e != nullptr && e->setVisible (true);
    },
    // hide
    [] (const clap_plugin_t* p) -> bool
    {
        auto* e = editorOf (p);
        return e != nullptr && e->setVisible (false);
    },
};

bool isId (const char* id, const char* wanted) { return id != nullptr && std::strcmp (id, wanted) == 0; }
} // namespace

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
    return nullptr;
}

void ClapPlugin::bindCalls (clap_plugin_t& face)
{
    face.init = [] (const clap_plugin_t* p) -> bool
    {
        auto* s = self (p);
        return s != nullptr && s->init();
    };
    face.destroy = [] (const clap_plugin_t* p) { delete self (p); };
    face.activate = [] (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames) -> bool
    {
        auto* s = self (p);
        return s != nullptr && s->activate (rate, minFrames, maxFrames);
    };
    face.deactivate = [] (const clap_plugin_t* p)
    {
        if (auto* s = self (p))
            s->deactivate();
    };
    face.start_processing = [] (const clap_plugin_t* p) -> bool { return self (p) != nullptr; };
    face.stop_processing = [] (const clap_plugin_t*) {};
    face.reset = [] (const clap_plugin_t* p)
    {
        if (auto* s = self (p))
            s->reset();
    };
    face.process = [] (const clap_plugin_t* p, const clap_process_t* data) -> clap_process_status
    {
        auto* s = self (p);
        return s != nullptr && data != nullptr ? s->process (*data) : CLAP_PROCESS_ERROR;
    };
    face.get_extension = [] (const clap_plugin_t* p, const char* id) -> const void*
    {
        auto* s = self (p);
        return s != nullptr ? s->getExtension (id) : nullptr;
    };
    face.on_main_thread = [] (const clap_plugin_t* p)
    {
        if (auto* s = self (p))
            s->onMainThread();
    };
}
} // namespace verdell::clap
