// probes module.
