# The desktop program: vexmo_gui and vexmo.
