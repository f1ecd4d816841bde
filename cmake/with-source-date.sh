#!/bin/sh
# The linker launcher: the linker stamps the executable with the time in the file named first
# (SourceDate.cmake writes it), not with the time of the build.
SOURCE_DATE_EPOCH=$(cat "$1")
export SOURCE_DATE_EPOCH
shift
exec "$@"
