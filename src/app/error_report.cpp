/*
 * Runs the given body and turns an exception that leaves it into one line on the error stream and
 * the result 1.
 */
#include "app/error_report.h"

#include <exception>

#include "app/content_check.h"
#include "frontend/font_check.h"
#include "platform/settings.h"
#include "questions/catalogue.h"
#include "runtime/library.h"

namespace tob {

int reportingErrors(const std::function<int()>& body, std::ostream& err) {
    // The first matching handler is taken, so the specific types must stand before std::exception.
    // ContentFolderError, for one, derives from std::runtime_error and would lose its own wording
    // below it.
    try {
        return body();
    } catch (const ContentFolderError& e) {
        err << "tobrenna: the game's content folder is incomplete: " << e.what() << "\n";
    } catch (const SettingsError& e) {
        err << "tobrenna: wrong setting: " << e.what() << "\n";
    } catch (const CatalogueError& e) {
        err << "tobrenna: the question catalogue is broken: " << e.what() << "\n";
    } catch (const rt::ContentError& e) {
        err << "tobrenna: the screens' content is broken: " << e.what() << "\n";
    } catch (const FontError& e) {
        err << "tobrenna: a font is broken: " << e.what() << "\n";
    } catch (const std::bad_alloc&) {
        err << "tobrenna: out of memory\n";
    } catch (const std::exception& e) {
        err << "tobrenna: " << e.what() << "\n";
    } catch (...) {
        err << "tobrenna: stopped by an error of an unknown kind\n";
    }
    return 1;
}

}  // namespace tob
