-- Records the Dummy backend's sines onto a mono and two stereo tracks per plug-in format,
-- puts Morvalden (LV2 and VST3) on each, prints how Ardour wires the plug-in's pins and
-- renders one of the tracks alone, seconds 1 to 3, into a file (check.sh runs it once per
-- track; see render_track). "strict" gives the tracks Ardour's Strict I/O, as its add-track
-- dialog does by default; "loose" leaves it off, as tracks made through Lua come.
-- Usage: ardour7-lua levels.lua SCRIPT_FOLDER SESSION_FOLDER TRACK FILE.wav strict|loose
dofile(arg[1] .. "/common.lua")
local session_folder, rendered_track, file, io_mode = arg[2], arg[3], arg[4], arg[5]
if io_mode ~= "strict" and io_mode ~= "loose" then fail("say strict or loose, not " .. tostring(io_mode)) end

start_engine()
-- The setting behind Ardour's preference "Use 'Strict-I/O' for new tracks or busses", which its
-- add-track dialog starts from (the private home holds Ardour's defaults).
print("CONFIG Strict I/O for new tracks made in Ardour's window: " .. tostring(ARDOUR.config():get_strict_io()))
if not create_session(session_folder, "levels", RATE) then fail("no session") end

local audio = ARDOUR.DataType("audio")
local tracks = {}
for _, format in ipairs(FORMATS) do
    for _, kind in ipairs(TRACKS) do
        local track = new_recording_track(track_name(format, kind), kind.inputs, io_mode == "strict")
        tracks[#tracks + 1] = { track = track, format = format, kind = kind }
    end
end

-- Four seconds of the sines, recorded as regions.
record_for(4)

local function pins(map, count, arrow)
    local wired = {}
    for pin = 0, count - 1 do
        local channel = map:get(audio, pin)
        wired[#wired + 1] = string.format("pin %d %s %s", pin + 1, arrow,
            channel == 4294967295 and "nothing" or ("track channel " .. (channel + 1)))
    end
    return table.concat(wired, ", ")
end

for _, entry in ipairs(tracks) do
    local track = entry.track
    track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
    if track:playlist():region_list():size() ~= 1 then fail("nothing recorded on " .. track:name()) end
    local insert = insert_morvalden(track, entry.format):to_insert()
    local lines = {}
    for instance = 0, insert:get_count() - 1 do
        lines[#lines + 1] = string.format("instance %d: %s; out %s", instance + 1,
            pins(insert:input_map(instance), insert:natural_input_streams():n_audio(), "<-"),
            pins(insert:output_map(instance), insert:natural_output_streams():n_audio(), "->"))
    end
    print(string.format("WIRING %s: track inputs %d (strict I/O %s), plug-in inputs %d, outputs %d, instances %d; %s",
        track:name(), track:n_inputs():n_audio(), tostring(track:strict_io()), insert:natural_input_streams():n_audio(),
        insert:natural_output_streams():n_audio(), insert:get_count(), table.concat(lines, "; ")))
end

sleep(1)
local route = Session:route_by_name(rendered_track)
if route:isnil() then fail("no track " .. rendered_track) end
render_track(route:to_track(), file, RATE, 3 * RATE)
close_session()
print("DONE")
