-- Opens a saved session and renders one of its tracks alone, seconds 1 to 3, into a file.
-- Usage: ardour7-lua render.lua SCRIPT_FOLDER SESSION_FOLDER SESSION_NAME TRACK FILE.wav
dofile(arg[1] .. "/common.lua")
local session_folder, session_name, track_name, file = arg[2], arg[3], arg[4], arg[5]

start_engine()
if not load_session(session_folder, session_name) then fail("the session did not load") end
local route = Session:route_by_name(track_name)
if route:isnil() then fail("no track " .. track_name) end
sleep(1)
render_track(route:to_track(), file, RATE, 3 * RATE)
close_session()
print("DONE")
