# loose_files: started in a working folder where others left files named like the game's (a main and
# a game theme as WAVE files, a black alpha companion of a splash logo and a sparse 250 MiB one,
# alias files, a sample of the music): until the splash screen is shown (its pictures loaded, the
# main theme started), the game opens none of them

# The case runs in its working folder ($work/cwd).
mkdir -p data/music data/splash samples
python3 - <<'PLANT'
import struct, wave
for name in ("data/music/main_theme.wav", "data/music/game_theme.wav", "samples/lead_a.wav"):
    with wave.open(name, "wb") as planted:
        planted.setnchannels(1)
        planted.setsampwidth(2)
        planted.setframerate(22050)
        planted.writeframes(b"".join(struct.pack("<h", 12000 if (i // 50) % 2 else -12000) for i in range(22050)))
# A black picture of 64 x 64, 24 bits a pixel.
row = b"\0" * (64 * 3)
pixels = row * 64
head = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, 64, 64, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open("data/splash/logo1_a.bmp", "wb").write(head + info + pixels)
open("data/splash/logo1.png.alias", "w").write("data/splash/logo1_a.bmp")
open("data/music/main_theme.mp3.alias", "w").write("data/music/main_theme.wav")
PLANT
truncate -s 250M data/splash/logo2_a.bmp
python3 "$process_dir/open_watch.py" "$work/cwd" >"$work/opened" &
watcher=$!
watching() { grep -qx watching "$work/opened"; }
wait_until "the watch over the working folder" watching
TIBBOLUMO_SCREEN_LOG="$work/screens" "$program" 2>"$work/stderr" &
pid=$!
splash_shown() { grep -qx 'shown SplashScreen' "$work/screens" 2>/dev/null; }
wait_until "the splash screen to be shown" splash_shown
terminate "$pid"
end_helper "$watcher" "the watch over the working folder"
! grep -q '^opened ' "$work/opened" ||
  fail "the game opened files of the working folder: $(sed -n 's/^opened //p' "$work/opened" | sort -u | tr '\n' ' ')"
