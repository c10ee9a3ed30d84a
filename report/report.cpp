// report module.
