// Replaced by the host's window and plug-in registration.
