With the bridge taken, push beyond Harrow and break the counter-attack before it forms. Good luck, commander.
