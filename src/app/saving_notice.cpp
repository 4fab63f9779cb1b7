#include "app/saving_notice.h"

namespace tob {

void SavingNotice::show() {
    if (shown_) return;
    shown_ = true;
    const rt::ClipDef* def = library_.find("SavingNotice");
    if (!def) return;  // content without the notice's art: the log line is all there is
    clip_ = rt::Clip::create("savingNotice", def, &library_);
    clip_->setX(kX);
    clip_->setY(kY);
    clip_->mouseEnabled = false;
    clip_->mouseChildren = false;
    stage_.root().addChild(clip_);
    std::weak_ptr<rt::Clip> weak = clip_;
    loop_.setTimeout(kShownFor, owner_.guard([this, weak] {
        rt::ClipPtr c = weak.lock();
        if (c && c->parent()) c->parent()->removeChild(c.get());
        if (clip_ == c) clip_.reset();
    }));
}

}  // namespace tob
