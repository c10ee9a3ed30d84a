# gesterr::curses, the wide-character curses library (ncursesw) found by
# CMake's own FindCurses, as an imported target: the exported modules name
# it, never a path, and an installed package's configuration makes it again
# on the machine that uses the package.
set(CURSES_NEED_WIDE TRUE)
if(GESTERR_FINDING_PACKAGE)
  find_dependency(Curses)
else()
  find_package(Curses REQUIRED)
endif()
if(Curses_FOUND OR CURSES_FOUND)
  if(NOT TARGET gesterr::curses)
    add_library(gesterr::curses INTERFACE IMPORTED GLOBAL)
    set_target_properties(gesterr::curses PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${CURSES_INCLUDE_DIRS}"
      INTERFACE_LINK_LIBRARIES "${CURSES_LIBRARIES}")
  endif()
endif()
