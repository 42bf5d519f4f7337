# The layering of the sources, checked on every test run:
#   Core includes nothing above it; Framework nothing of Render or Launch;
#   the game module nothing of Render, Launch, SDL or GL; the pawn's and the
#   interface's headers never include each other; and a free function is
#   declared in one header only.
# Run as: cmake -DSOURCE_DIR=<Source> -P CheckFences.cmake

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/OneOwner.cmake)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(_failures "")

# Files under <folder> whose includes match <pattern> are reported as crossing <what>.
function(forbid folder pattern what)
  file(GLOB_RECURSE _files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(_f ${_files})
    file(STRINGS "${_f}" _lines REGEX "^[ \t]*#[ \t]*include")
    foreach(_l ${_lines})
      if(_l MATCHES "${pattern}")
        file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_f}")
        string(STRIP "${_l}" _l)
        list(APPEND _failures "${_rel}: ${_l} (${what})")
      endif()
    endforeach()
  endforeach()
  set(_failures "${_failures}" PARENT_SCOPE)
endfunction()

set(_sdl_gl "[<\"](SDL|SDL2/|GL/|epoxy/|EGL/|GLES)")
forbid(Engine/Core "[<\"](Engine/(Framework|Render|Launch)|Velmora)/" "Core sees only itself")
forbid(Engine/Core "${_sdl_gl}" "Core uses no SDL or GL")
forbid(Engine/Framework "[<\"](Engine/(Render|Launch)|Velmora)/" "Framework sees Core only")
forbid(Engine/Framework "${_sdl_gl}" "Framework uses no SDL or GL")
forbid(Velmora "[<\"]Engine/(Render|Launch)/" "the game module sees only Core and Framework")
forbid(Velmora "${_sdl_gl}" "the game module uses no SDL or GL")
foreach(_h Velmora/Camera/CityCamera.h)
  file(STRINGS "${SOURCE_DIR}/${_h}" _lines REGEX "^[ \t]*#[ \t]*include.*Interface/")
  if(_lines)
    list(APPEND _failures "${_h}: includes the interface's header")
  endif()
endforeach()
# The interface's headers may not include the pawn's (its .cpp files may).
file(GLOB _hud_headers "${SOURCE_DIR}/Velmora/Interface/*.h")
set(_failures_kept "${_failures}")
set(_failures "")
foreach(_h ${_hud_headers})
  file(STRINGS "${_h}" _lines REGEX "^[ \t]*#[ \t]*include.*Camera/CityCamera\\.h")
  if(_lines)
    file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_h}")
    list(APPEND _failures "${_rel}: includes the pawn's header")
  endif()
endforeach()
list(APPEND _failures_kept ${_failures})
set(_failures "${_failures_kept}")

# Free functions: a declaration at the start of a line (members are indented)
# of the form "<type> Name(...);" in a header. One name, one header.
file(GLOB_RECURSE _headers "${SOURCE_DIR}/*.h")
foreach(_h ${_headers})
  file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_h}")
  file(STRINGS "${_h}" _decls REGEX "^[A-Za-z_][A-Za-z0-9_:<>,*& ]* [*&]?[A-Za-z_][A-Za-z0-9_]*\\([^;{]*\\)( const)?;$")
  foreach(_d ${_decls})
    if(_d MATCHES "^(typedef|using|return|friend|static_assert|DECLARE_|IMPLEMENT_)")
      continue()
    endif()
    string(REGEX REPLACE "^.*[ *&]([A-Za-z_][A-Za-z0-9_]*)\\(.*$" "\\1" _name "${_d}")
    claim_name(function_${_name} "free function ${_name} declared" "${_rel}")
  endforeach()
endforeach()

if(_failures)
  list(JOIN _failures "\n  " _text)
  message(FATAL_ERROR "Layer fences crossed:\n  ${_text}")
endif()
message(STATUS "Layer fences hold")
