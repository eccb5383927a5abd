# The thumbnail view's folder benchmark (needs the editor library; see thumbnail-peers.sh).
if(TARGET mozaro_app)
  add_executable(thumbnail_bench ${CMAKE_CURRENT_LIST_DIR}/thumbnail_bench.cpp)
  target_link_libraries(thumbnail_bench PRIVATE mozaro_app mozaro_warnings)
  set_target_properties(thumbnail_bench PROPERTIES AUTOMOC OFF)
endif()
