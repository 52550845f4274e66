Harrow Bridge is the only crossing heavy armour can use. Good luck, commander.
