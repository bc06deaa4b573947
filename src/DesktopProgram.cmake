# The desktop program: vexmo_gui and vexmo.

# Printing and help (until the desktop program includes it itself).
include("${CMAKE_CURRENT_LIST_DIR}/Printing.cmake" OPTIONAL)
