# Brings the demo installation up to date from the demo image the build writes (cmake -P, with
# IMAGE, INSTALLATION and STAMP set): a file the build wrote since the last time, or one the
# installation lacks, is copied; a file a run of the demo changed otherwise keeps its changes.
file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE ${IMAGE} ${IMAGE}/*)
foreach(_file ${_files})
  if(NOT EXISTS ${STAMP} OR NOT EXISTS ${INSTALLATION}/${_file} OR ${IMAGE}/${_file} IS_NEWER_THAN ${STAMP})
    get_filename_component(_dir ${INSTALLATION}/${_file} DIRECTORY)
    file(MAKE_DIRECTORY ${_dir})
    # Copied beside and renamed over, so an interrupted build leaves each file old or new, never
    # half written (file(COPY) would also skip a file dated within a second of its copy).
    file(COPY_FILE ${IMAGE}/${_file} ${INSTALLATION}/${_file}.new)
    file(RENAME ${INSTALLATION}/${_file}.new ${INSTALLATION}/${_file})
  endif()
endforeach()
file(TOUCH ${STAMP})
