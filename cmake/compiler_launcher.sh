#!/usr/bin/env bash
# Runs a compile through the compiler cache (the first argument) and, when the compile makes a
# precompiled header, writes the checksum file that the cache hashes in its place.
#
# GCC's precompiled headers are not reproducible: two compiles of the same header give different
# bytes. The cache keys every object that uses one by its precompiled header, so an object cached
# in one checkout missed in every checkout whose header was compiled apart (a cache entry of the
# header evicted, or two checkouts compiling it at once). With CCACHE_PCH_EXTSUM the cache hashes
# "<header>.gch.sum" instead: here the names (relative to the checkout) and contents of every file
# the header was made of, the same in every checkout whatever bytes the compiler wrote. The flags
# of the header are those of the objects that use it, which the cache hashes with each object.
#   compiler_launcher.sh CCACHE COMPILER ARGS...
set -u
output=
depfile=
previous=
for arg in "$@"; do
  case $previous in
    -o) output=$arg ;;
    -MF) depfile=$arg ;;
  esac
  previous=$arg
done
# The compile of a header would take an older header of the same name beside it for one of its
# inputs (the cache then misses in every other checkout): start without it.
case $output in
  *.gch) rm -f "$output" "$output.sum" ;;
esac
"$@"
status=$?
if [ $status -eq 0 ] && [[ $output == *.gch ]] && [ -n "$depfile" ] && [ -f "$depfile" ]; then
  root=${CCACHE_BASEDIR:-}
  # The dependency file: "target: file file \" lines; the files, one a line, checkout-relative.
  sed -e 's/\\$//' -e '1s/^[^:]*://' "$depfile" | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u |
    while IFS= read -r file; do
      name=$file
      if [ -n "$root" ]; then
        name=${name#"$root"/}
      fi
      printf '%s %s\n' "$name" "$(md5sum < "$file" | cut -d' ' -f1)"
    done > "$output.sum.tmp" && mv "$output.sum.tmp" "$output.sum"
fi
exit $status
