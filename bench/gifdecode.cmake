# GIF decoding peers and inputs for bench-gif-decode.sh: giflib's own
# whole-file reader timed alone, and the generator of the large inputs.
add_executable(gif_slurp_bench ${CMAKE_CURRENT_LIST_DIR}/gif_slurp_bench.cpp)
target_link_libraries(gif_slurp_bench PRIVATE GIF::GIF)
add_executable(gif_decode_inputs ${CMAKE_CURRENT_LIST_DIR}/gif-decode-inputs.cpp)
target_link_libraries(gif_decode_inputs PRIVATE GIF::GIF)
