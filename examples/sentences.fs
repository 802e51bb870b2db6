; One f-structure per sentence.
((pred bark) (tense pres) (subj ((pred dog) (def yes) (agr ((num sg))))))
((pred sleep) (tense past) (subj ((pred bird) (def no) (agr ((num pl))))))
((pred sing) (tense pres) (subj ((pred sheep) (def yes) (agr ((num pl))))))
((pred bark) (tense past) (subj ((pred dog) (def no) (agr ((num sg))))))
((pred sing) (tense pres) (subj ((pred bird) (def no) (agr ((num pl))))))
; The last one generates nothing: no article goes with the number DU.
((pred sing) (tense pres) (subj ((pred bird) (def no) (agr ((num du))))))
