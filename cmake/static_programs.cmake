# The programs are linked statically: they then start without loading a shared
# library, which is a good part of an after-call run, and run on any BBS machine
# whatever libraries it has. Where the system has no static C library, the C++
# runtime alone is linked in. The sanitizers and libFuzzer cannot be linked
# statically, so those builds stay dynamic.

include(CheckCXXSourceCompiles)

function(fastmove_link_statically)
  if(NOT FASTMOVE_STATIC OR FASTMOVE_SANITIZE OR FASTMOVE_FUZZ)
    return()
  endif()
  set(CMAKE_REQUIRED_LINK_OPTIONS -static -pthread)
  set(CMAKE_REQUIRED_FLAGS -pthread)
  check_cxx_source_compiles(
    [[
      #include <string>
      #include <thread>
      int main() {
        std::string text("x");
        std::thread thread([&text] { text += 'y'; });
        thread.join();
        return text.size() == 2 ? 0 : 1;
      }
    ]]
    FASTMOVE_HAVE_STATIC_LIBC)
  if(FASTMOVE_HAVE_STATIC_LIBC)
    set(options -static)
  else()
    message(STATUS "No static C library: the programs link only the C++ runtime statically")
    set(options -static-libstdc++ -static-libgcc)
  endif()
  if(NOT WIN32)
    list(APPEND options -Wl,--gc-sections)
  endif()
  foreach(program IN LISTS ARGN)
    target_link_options(${program} PRIVATE ${options})
  endforeach()
endfunction()
