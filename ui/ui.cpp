// ui module.
