The mill road was lost. Good luck, commander.
