// Registers the shell's persisted stores for the start-up read-back (ui/app imports this eagerly).
import './theme/themeStore';
import './i18n/localeStore';
import './navigation/onboardingStore';
import './preferences/feedbackPreference';
import './preferences/reviewPrompt';
import './remote/accessConfig';
