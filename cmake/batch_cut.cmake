# Cuts a sorted list of files into batches of about `size` files whose ends stay put when files
# are added or removed elsewhere in the list.
#
# A batch ends after a file whose path hashes to a multiple of 5*size/8 once the batch holds size/2
# files, and after 5*size/4 files at most; so batches hold about `size` files, and where one ends
# depends on the files around that end, not on how many files come before it. Adding or removing a
# file changes its own batch and now and then the next one, and every other batch keeps its files
# (cutting every `size` files, one file added at the front shifted every batch after it).
#
# shelvora_cut_batches(<prefix> <size> <path>...) sets <prefix>_count and <prefix>_0, <prefix>_1,
# ... (the paths of each batch, in order) in the caller's scope. The paths should be the same in
# every checkout (relative to it) so that every checkout cuts the same batches.
function(shelvora_cut_batches prefix size)
  math(EXPR fewest "(${size} + 1) / 2")
  math(EXPR cut_every "(5 * ${size} + 4) / 8")
  math(EXPR most "${size} + (${size} + 3) / 4")
  set(batch)
  set(count 0)
  set(index 0)
  list(LENGTH ARGN remaining)
  foreach(path IN LISTS ARGN)
    list(APPEND batch ${path})
    math(EXPR count "${count} + 1")
    math(EXPR remaining "${remaining} - 1")
    string(MD5 path_hash "${path}")
    string(SUBSTRING "${path_hash}" 0 7 path_hash)
    math(EXPR cut_value "0x${path_hash} % ${cut_every}")
    if(count EQUAL most OR remaining EQUAL 0 OR (NOT count LESS fewest AND cut_value EQUAL 0))
      set(${prefix}_${index} ${batch} PARENT_SCOPE)
      math(EXPR index "${index} + 1")
      set(batch)
      set(count 0)
    endif()
  endforeach()
  set(${prefix}_count ${index} PARENT_SCOPE)
endfunction()
