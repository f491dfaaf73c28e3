# play-setup.sh -- what ./play and dos/play-in-dosbox share, sourced, not
# run: the Debian packages that playing needs, installed where missing, and
# the build in build/, configured for playing when there is none yet and
# used as it is when there is one (a test build stays a test build, and its
# cache is never written).  The commands' output goes into build/play.log
# and is shown only when one fails.
#
#   play_setup NAME TOP   sets build and log for the tree at TOP, under
#                         the name that messages begin with
#   play_install LIST...  installs the packages of the lists (files of one
#                         package a line) that are missing
#   play_configure        configures build/ when it has no cache yet
#   play_build TARGET...  builds those targets
#   play_has_target T     whether the build has target T
#   say TEXT              a message, on standard error

play_setup() {
  play_name=$1
  build="$2/build"
  log="$build/play.log"
  play_top=$2
  mkdir -p "$build"
  : >"$log"
}

say() { echo "$play_name: $*" >&2; }

# run WHAT COMMAND...: the command's output into the log, shown only when
# it fails.
run() {
  local what=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    say "$what failed; the end of $log:"
    tail -n 30 "$log" >&2
    exit 1
  fi
}

play_install() {
  local packages missing=() p sudo=""
  mapfile -t packages < <(cat "$@" | grep -v '^\s*#' | sed '/^\s*$/d')
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  say "installing ${missing[*]}"
  run "apt-get update" $sudo apt-get update -q
  run "installing the packages" env DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

# A new build leaves out the tests, which need far more packages.
play_configure() {
  [ -f "$build/CMakeCache.txt" ] && return 0
  say "configuring the build in build/"
  run "configuring" cmake -S "$play_top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DANIM_TESTS=OFF
}

# CMAKE_BUILD_PARALLEL_LEVEL, as CMake reads it, else every processor.
play_build() {
  run "building" cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "$@"
}

play_has_target() {
  grep -q "/CMakeFiles/$1\.dir\$" "$build/CMakeFiles/TargetDirectories.txt" 2>/dev/null
}
