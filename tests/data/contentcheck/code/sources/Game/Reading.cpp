// How the content check reads the game's code: each call below names a
// phrase key, a file, a flow exit or a control that the demo package lacks,
// so that every one the check reads is named, in order, and one it must not
// read (no call, a longer word, a name it cannot take) names nothing.
namespace {
const char* const kUnlisted = "Reading/Constant";
const char* kSpaced   =
    "Reading/Spaced";
}

void Keys()
{
    GetText("Reading/Literal");
    GetPhraseUtf8 ( "Reading/Spaced call" ) ;
    label.TextId.Set(
        "Reading/Next line");
    SetTextId(kUnlisted);
    ShowNotice(kSpaced);
    ShowNotice(kUndefined);
    GetText("Reading/Numbered" + std::to_string(k));
    GetText("Reading/Unread" + suffix);
    GetText(parameter);
    MyGetText("Reading/Longer word");
    GetText_("Reading/Longer word");
    GetTextId("Reading/Longer word");
    TextId.SetTextId("Reading/After a dot");
}

void Files()
{
    Load("data/reading/literal.png");
    Load("/data/reading/slash.png");
    Load("data/reading/folder/");
    Load("data/reading/joined" + name);
    Load("data/reading/with space.png");
    Load("data/reading/percent%d.png");
    Load("data/");
    Load("data/reading/a.png""data/reading/b.png");
}

void Exits()
{
    RaiseExit("ReadingExit");
    HideAndExit ( "ReadingHidden" );
    RaiseExit(" HideAndExit(");
    RaiseScreenExit(screen, "ReadingSwitched");
    RaiseScreenExit(Pick(screen); "ReadingNotSwitched");
    RaiseScreenExit(
        screen,
        "ReadingSwitchedLines");
    OnRaiseExit("ReadingLongerWord");
    RaiseExitNow("ReadingLongerWord");
}

void Controls()
{
    FindButton("ReadingButton");
    FindSlider(vexo::Atom("ReadingSlider"));
    FindCheckButton( vexo::Atom ( "ReadingCheck" ) );
    FindControl(vexo::Atom(name));
    FindControl(name);
    MyFindButton("ReadingLongerWord");
}
