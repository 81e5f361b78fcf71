// Placeholder so the target has a source until the real files arrive.
