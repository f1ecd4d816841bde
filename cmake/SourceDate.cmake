# The time every release file carries, so that two builds of one commit give the same bytes:
# SOURCE_DATE_EPOCH when the caller sets it, else the time of the commit the source is at. Run
# with -P before each link; writes OUT only when the time changed, so that nothing relinks
# without need.
#   cmake -DSOURCE=<repository> -DOUT=<file> -P SourceDate.cmake
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(Epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -c safe.directory=* -C "${SOURCE}" log -1 --format=%ct
                  OUTPUT_VARIABLE Epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE Failed)
  # A source tree without its history (an unpacked archive) still builds the same bytes twice:
  # the earliest time a zip file can hold, 1980-01-01.
  if(Failed OR NOT Epoch MATCHES "^[0-9]+$")
    set(Epoch 315532800)
  endif()
endif()
set(Text "${Epoch}\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" Old)
endif()
if(NOT "${Old}" STREQUAL "${Text}")
  file(WRITE "${OUT}" "${Text}")
endif()
