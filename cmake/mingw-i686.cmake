# Cross-build for Windows (i686) with the mingw-w64 compilers of the posix thread model.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(novra_mingw_triplet i686-w64-mingw32)
set(CMAKE_C_COMPILER ${novra_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${novra_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${novra_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${novra_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
