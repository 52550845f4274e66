A supply column waits at the old mill. Good luck, commander.
