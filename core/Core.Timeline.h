#pragma once
// Marks on the program's way through start-up and through the paths the benchmark times, each
// with the moment it was passed. They are kept only when the environment names a file in
// SOLVANE_TIMELINE, and written there, one "name milliseconds" line each on the system's
// performance clock, when the program ends; otherwise a mark costs the test of one flag.
namespace Timeline {

// The entry's first step: whether marks are kept is read once, here.
void Start() noexcept;
// What must be a literal: the mark keeps the pointer. Marks beyond the first thousand are dropped.
void Mark(const char* What) noexcept;
// Writes the marks kept; the entry's last step.
void Finish() noexcept;

} // namespace Timeline
