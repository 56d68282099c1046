# closed_streams: started with standard output and error closed (as some launchers start programs)
# and a sound library that writes to stderr: the game shows its window, and SIGTERM ends it with 0,
# its profile saved

# ALSA, asked for a device it does not know, writes its complaint to
# stderr after the display's connection is open.
env SDL_AUDIODRIVER=alsa AUDIODEV=tibbolumo_no_such_device "$program" >&- 2>&- &
pid=$!
wait_window "${desktop_width}x${desktop_height}\\+0\\+0"
terminate "$pid"
[ -f "$profile" ] || fail "no profile saved"
