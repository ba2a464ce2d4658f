-- The session round trip: "save" makes a session with Morvalden LV2 and VST3 on a mono track
-- each, turns four knobs and saves the session ("roundtrip"); "reopen" (in a fresh process)
-- loads it, prints the knobs as Ardour reads them back and checks the VST3's. check.sh then
-- renders both tracks (render.lua) to compare what they sound like.
-- Usage: ardour7-lua session.lua SCRIPT_FOLDER save|reopen SESSION_FOLDER
dofile(arg[1] .. "/common.lua")
local mode, session_folder = arg[2], arg[3]
local name = "roundtrip"

-- The knobs turned: the LV2 parameter, the VST3 parameter's name, the value in the LV2's
-- units and in the VST3's normalised range.
local KNOBS = {
    { lv2 = "morvalden-gain", vst3 = "Morvalden: Gain", value = 8,  normalised = 0.8 },
    { lv2 = "morvalden-low",  vst3 = "Morvalden: Low",  value = 2,  normalised = 0.2 },
    { lv2 = "cab-on",         vst3 = "Cab: On",         value = 0,  normalised = 0 },
    { lv2 = "output-gain",    vst3 = "Output Gain",     value = -6, normalised = 0.25 },
}

local function knob_control(format, insert, knob)
    local controls = plugin_controls(insert)
    local control = format.type == ARDOUR.PluginType.LV2
        and controls["property-" .. MORVALDEN_LV2 .. ":" .. knob.lv2] or controls[knob.vst3]
    if not control then fail("no control " .. knob.lv2 .. " on " .. format.name) end
    return control, format.type == ARDOUR.PluginType.LV2 and knob.value or knob.normalised
end

start_engine()

if mode == "save" then
    if not create_session(session_folder, name, RATE) then fail("no session") end
    local tracks = {}
    for _, format in ipairs(FORMATS) do
        local track = new_recording_track(format.name, { "system:capture_1" })
        tracks[#tracks + 1] = { track = track, format = format }
    end
    record_for(4)
    for _, entry in ipairs(tracks) do
        entry.track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
        local plugin = insert_morvalden(entry.track, entry.format)
        for _, knob in ipairs(KNOBS) do
            local control, value = knob_control(entry.format, plugin:to_insert(), knob)
            control:set_value(value, PBD.GroupControlDisposition.NoGroup)
        end
    end
    sleep(1)
    Session:save_state("", false, false, false, false, false)
    close_session()
elseif mode == "reopen" then
    if not load_session(session_folder, name) then fail("the session did not load") end
    sleep(1)
    local wrong = 0
    for _, format in ipairs(FORMATS) do
        local track = Session:route_by_name(format.name):to_track()
        local insert = find_plugin(track)
        for _, knob in ipairs(KNOBS) do
            local control, expected = knob_control(format, insert, knob)
            local value = control:get_value()
            if format.type == ARDOUR.PluginType.LV2 then
                -- Ardour 7.3 keeps an LV2 parameter's control at what Ardour itself last set
                -- (0 in a session just opened): it neither stores it in the session nor takes
                -- the value the plug-in reports. The plug-in's own state holds the knob;
                -- check.sh compares what the track sounds like with the VST3's.
                print(string.format("KNOB %s %-16s %8.4f (Ardour's control; turned to %g)", format.name,
                    knob.lv2, value, expected))
            else
                local ok = math.abs(value - expected) < 1e-4
                if not ok then wrong = wrong + 1 end
                print(string.format("KNOB %s %-16s %8.4f (turned to %g) %s", format.name, knob.lv2, value,
                    expected, ok and "ok" or "WRONG"))
            end
        end
    end
    close_session()
    if wrong > 0 then fail(wrong .. " knobs did not come back") end
else
    fail("mode must be save or reopen")
end
print("DONE")
