# SPDX-License-Identifier: GPL-3.0-or-later
# Headers are spelled from the top of the tree (#include "scope/SampleStore.h"), but a target sees
# only the folders of the libraries it links: each folder is exposed through a directory of its own
# in the build tree that holds nothing else, so an include that breaks a folder rule fails to
# compile. Included by the product's build and by the fuzz targets' own project (fuzz/), so that
# both build the folders' libraries from the folders' own CMakeLists.
function(karu_folder_headers target visibility folder)
  get_filename_component(tree ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${tree}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${visibility} ${root})
endfunction()
