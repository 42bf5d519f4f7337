# One name, one file: claim_name(<key> <label> <file>) records <file> as the
# holder of <key>; a claim from another file appends "<label> in <first> and in
# <file>" to _failures. A second claim from the same file is no conflict.
# A macro, so that the holders and _failures stay in the caller's scope.
macro(claim_name key label file)
  if(NOT DEFINED _holder_${key})
    set(_holder_${key} "${file}")
  elseif(NOT _holder_${key} STREQUAL "${file}")
    list(APPEND _failures "${label} in ${_holder_${key}} and in ${file}")
  endif()
endmacro()
