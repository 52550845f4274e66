Welcome to basic training.
