; Nouns with their stem and plural forms.
(dog ((cat n) (stem "dog") (plural "dogs")))
(bird ((cat n) (stem "bird") (plural "birds")))
(sheep ((cat n) (stem "sheep") (plural "sheep") (num (*or* sg pl))))
; Verbs with their stem and past forms.
(bark ((cat v) (stem "bark") (past "barked")))
(sleep ((cat v) (stem "sleep") (past "slept")))
(sing ((cat v) (stem "sing") (past "sang")))
