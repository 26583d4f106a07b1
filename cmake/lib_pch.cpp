// The object that owns the libraries' shared precompiled header (see hl_lib_pch in
// cmake/halcyon.cmake); it defines nothing.
