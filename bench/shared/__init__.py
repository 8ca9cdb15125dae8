"""What both benches use: statistics, the kernel's counts for a process, the X calls, the skin's
place and background, the pointer mover, the watch on a player's log and the report's table."""
