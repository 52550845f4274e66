Greywater Keep is the last enemy hold in the valley. Good luck, commander.
