The relay station on Signal Hill directs the enemy guns. Good luck, commander.
