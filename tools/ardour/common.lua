-- Shared by the Ardour check scripts (run by check.sh through ardour7-lua).

MORVALDEN_LV2 = "https://www.vantic-dsp.com/plugins/morvalden"
MORVALDEN_VST3 = "ABCDEF019182FAEB566E74634D72766C"
FLOAT_WAV_PRESET = "3f0c1a52-7a4e-4c61-9a0e-5d2b8e6c4b10"
RATE = 48000

-- The formats under test: name, plug-in id, plug-in type.
FORMATS = {
    { name = "LV2",  id = MORVALDEN_LV2,  type = ARDOUR.PluginType.LV2 },
    { name = "VST3", id = MORVALDEN_VST3, type = ARDOUR.PluginType.VST3 },
}

-- The kinds of track: their input count and which of the Dummy backend's capture ports feed
-- them ("Sine Wave 1K, 1/3 Oct": a -18 dBFS sine on every port, a third of an octave apart).
TRACKS = {
    { name = "mono",        inputs = { "system:capture_1" } },
    { name = "stereo",      inputs = { "system:capture_1", "system:capture_2" } },
    { name = "stereo-dual", inputs = { "system:capture_1", "system:capture_1" } },
}

function fail(message)
    print("FAILED: " .. message)
    os.exit(1)
end

-- The Dummy backend, its sine generators, at RATE in blocks of 1024.
function start_engine()
    local backend = AudioEngine:set_backend("None (Dummy)", "", "")
    if backend:isnil() then fail("no Dummy backend") end
    backend:set_device_name("Sine Wave 1K, 1/3 Oct")
    backend:set_sample_rate(RATE)
    backend:set_buffer_size(1024)
    if AudioEngine:start(false) ~= 0 then fail("the engine did not start") end
end

-- A track of 2 outputs with an input per port named, each fed by that port, armed to record.
-- strict (true or false) sets its Strict I/O; without it the track keeps what Ardour gives a
-- track made through Lua (off).
function new_recording_track(name, inputs, strict)
    local track = Session:new_audio_track(#inputs, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, false):front()
    if strict ~= nil then track:set_strict_io(strict) end
    for i, port in ipairs(inputs) do
        track:input():audio(i - 1):connect(port)
    end
    track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
    return track
end

-- Records the armed tracks for a number of seconds (a region each), then stops.
function record_for(seconds)
    Session:maybe_enable_record(false)
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    sleep(seconds)
    Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
    sleep(1)
    Session:disable_record(false, false)
end

-- Puts Morvalden in the format first on the track; returns the plug-in.
function insert_morvalden(track, format)
    local plugin = ARDOUR.LuaAPI.new_plugin(Session, format.id, format.type, "")
    if plugin:isnil() then fail("Ardour did not find Morvalden " .. format.name) end
    if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then fail("could not insert into " .. track:name()) end
    return plugin
end

function track_name(format, kind)
    return format.name .. " " .. kind.name
end

-- Renders one track alone (the others muted) from first to last sample into file, as
-- Ardour's export does (32-bit float WAV). Ardour 7.3's Lua session tool corrupts its heap now
-- and then when it exports, more often when a session exports more than once, also with no
-- plug-in of ours in it: the scripts render one track per process, and check.sh runs a
-- script that crashed once more.
function render_track(track, file, first, last)
    for t in Session:get_tracks():iter() do
        t:mute_control():set_value(t:name() == track:name() and 0 or 1, PBD.GroupControlDisposition.NoGroup)
    end
    local export = Session:simple_export()
    if not export:set_preset(FLOAT_WAV_PRESET) then fail("the export preset is missing") end
    export:set_folder(file:match("^(.*)/"))
    export:set_name(file:match("([^/]*)%.wav$"))
    export:set_range(first, last)
    if not export:run_export() then fail("the export of " .. file .. " failed") end
end

function find_plugin(track)
    local processor = track:nth_plugin(0)
    if processor:isnil() then fail("no plug-in on " .. track:name()) end
    return processor:to_insert()
end

-- The controls of a plug-in insert by name, with their values.
function plugin_controls(insert)
    local controls = {}
    local automatable = insert:to_automatable()
    for parameter in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control(parameter, false)
        controls[control:name()] = control
    end
    return controls
end
