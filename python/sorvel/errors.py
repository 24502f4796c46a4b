"""The exceptions and the warning of the sorvel package.

    Error                    every failure of a call
    ├── SceneError           the scene cannot be read (the message names the
    │                        file, the line or element and what was expected)
    ├── RefusedError         a request refused before the module is called (an
    │                        option or scene key out of its range, a raster too
    │                        small or too large)
    ├── ModuleError          the module answered a failure: ``code`` (an int)
    │                        and ``chars``, its four characters ('CANT')
    ├── ModuleStartError     the module file could not be loaded or started
    ├── BusyError            another thread of the process is calling the module
    └── CancelledError       a call's ``progress`` returned False; the module
                             stopped at its next cancel poll

The messages are the command line's. Each error keeps the scene it was
raised for in ``scene`` (None where there is none).
"""


class Error(Exception):
    """A call of the module that did not give a picture."""

    def __init__(self, message, scene=None):
        super().__init__(message, scene)
        self.message = message
        self.scene = scene

    def __str__(self):
        return f"{self.scene}: {self.message}" if self.scene else self.message


class SceneError(Error, ValueError):
    """The scene cannot be read; the message names where and what was expected."""

    def __str__(self):
        return self.message


class RefusedError(Error, ValueError):
    """A request refused before the module is called, naming the option or key,
    the value and the valid range."""

    def __str__(self):
        return f"{self.scene}: refused: {self.message}" if self.scene else f"refused: {self.message}"


class ModuleError(Error):
    """The module answered a failure code: ``code`` and its four characters ``chars``."""

    def __init__(self, message, code=0, chars="", scene=None):
        Exception.__init__(self, message, code, chars, scene)
        self.message = message
        self.code = code
        self.chars = chars
        self.scene = scene


class ModuleStartError(Error, OSError):
    """The module file could not be loaded or started."""

    def __str__(self):
        return self.message


class BusyError(Error, RuntimeError):
    """Another thread of this process is in a call of the module."""

    def __str__(self):
        return self.message


class CancelledError(Error):
    """A call's ``progress`` callback returned False, and the module stopped:
    ``image`` is its picture as far as it had come (as the command line
    writes one on Ctrl-C), None where it made none."""

    image = None


class SorvelWarning(UserWarning):
    """What a scene holds that is not drawn, or paths skipped that paint nothing."""
