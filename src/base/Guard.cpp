#include "base/Guard.h"

ResultCode codeOfCurrentException() noexcept {
    try {
        throw;
    } catch (const FzyException& failure) {
        return failure.code;
    } catch (const zt::Error& error) {
        return error.code;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    } catch (...) {
        // Any other standard exception, or anything else a derived plug-in raises.
        return kCant;
    }
}
