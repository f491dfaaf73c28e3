# no_settings.cmake -- read by ctest before any test runs: no test reads or
# changes the window settings of the user who runs it, nor those another
# test left; the programs start from their defaults and keep nothing.  The
# tests of the kept settings unset it, over a folder of their own.
set(ENV{ANIM_TEST_NO_SETTINGS} 1)
