# The fuzz harnesses, one per parser of outside input: fuzz/<name>.cpp with its
# seed corpus fuzz/corpus/<name>. The project builds them as replay programs
# (fuzz/replay), scripts/fuzz as coverage-guided fuzzers (fuzz/CMakeLists.txt).
set(TESRANO_FUZZ_TARGETS json_readers answer_blocks signin_callback event_stream_lines
  answer_stream_events live_socket_events sealed_file instance_message session_journal
  mp4_video_track)
