# What both Windows cross-builds share: the mingw-w64 compilers of the posix thread model for
# the target named by novra_mingw_triplet, and only that target's headers and libraries.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${novra_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${novra_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${novra_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${novra_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
