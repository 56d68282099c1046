# deep_runtime: second_start with a runtime folder so deep that the path of a socket in it does not
# fit a socket address

XDG_RUNTIME_DIR="$run/$(printf 'r%.0s' $(seq 1 90))"
mkdir -m 700 "$XDG_RUNTIME_DIR"
. "$process_dir/cases/second_start.sh"
